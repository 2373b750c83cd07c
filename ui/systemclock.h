#pragma once

#include "ui/services.h"

namespace vormaline {

// The machine's local date and time (time zone and daylight saving applied):
// the window's clock and the command line's.
class SystemClock : public Clock {
 public:
  LocalTime Now() override;
};

}  // namespace vormaline
