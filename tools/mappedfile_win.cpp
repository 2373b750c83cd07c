#include "tools/mappedfile.h"

namespace vormaline {

// Windows reads roster files whole. A mapped view would keep every other
// program from shortening or replacing the file while it is held, and a read
// fault in it (a network file gone) is an exception, not a signal to answer.
bool MappedFile::Map(int, std::size_t, int) { return false; }

MappedFile::~MappedFile() = default;

}  // namespace vormaline
