#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

#include <cstddef>
#include <string_view>

namespace vormaline {

// A regular file's bytes mapped into memory (never on Windows, where Map
// refuses and the file is read whole): the system's cached pages, used
// in place, neither copied nor cleared. Were the file shortened by another
// program meanwhile, reading past its new end would raise SIGBUS and end the
// program without a word; while a map is held, that ends it with
// `failureExit` and a line on stderr saying what happened instead.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps `size` bytes of the open file from its start. False when the system
  // refuses; then nothing is held.
  bool Map(int fd, std::size_t size, int failureExit);
  std::string_view bytes() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
#ifndef _WIN32
  struct sigaction previous_ = {};
#endif
};

}  // namespace vormaline
