#pragma once

#include <string>
#include <string_view>

#include "sheet/timestamp.h"

namespace vormaline {

// The platform services the window's logic uses, each behind a small
// interface: every front end fills them with its own, the tests with fakes.
// Texts are GBK bytes; each implementation makes its platform's form of them.

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() = 0;  // one reading of the local clock
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // Replaces the contents with plain text, given as GBK bytes with CR LF line
  // breaks; the platform gets its Unicode form (and, on Windows, its 8-bit one).
  virtual void PutText(std::string_view gbk) = 0;
};

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  virtual void Open(const std::string& address) = 0;  // hands it to the desktop, never waits
};

// Not named MessageBox: windows.h makes that name a macro.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  // Shows a warning and waits until the user has read it; lines end in '\n'.
  virtual void Warn(std::string_view titleGbk, std::string_view textGbk) = 0;
};

struct Services {
  Clock& clock;
  Clipboard& clipboard;
  LinkOpener& links;
  MessageBoxService& messages;
};

}  // namespace vormaline
