#include "tools/mappedfile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace vormaline {
namespace {

// Read by the handler, which may only do what is safe in a signal handler.
volatile sig_atomic_t failureExitCode = 1;

void OnBusError(int) {
  static constexpr char kMessage[] =
      "vormaline-sheet: a roster file became shorter while it was being read\n";
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(failureExitCode);
}

}  // namespace

bool MappedFile::Map(int fd, std::size_t size, int failureExit) {
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
  if (map == MAP_FAILED) return false;
  failureExitCode = failureExit;
  struct sigaction action = {};
  action.sa_handler = OnBusError;
  sigemptyset(&action.sa_mask);
  if (::sigaction(SIGBUS, &action, &previous_) != 0) {
    ::munmap(map, size);
    return false;
  }
  data_ = map;
  size_ = size;
  return true;
}

MappedFile::~MappedFile() {
  if (data_ == nullptr) return;
  ::munmap(data_, size_);
  ::sigaction(SIGBUS, &previous_, nullptr);
}

}  // namespace vormaline
