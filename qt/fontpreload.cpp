#include "qt/fontpreload.h"

#if VORMALINE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace vormaline {

FontConfigPreload::FontConfigPreload() {
#if VORMALINE_FONTCONFIG
  // Loading the default configuration is safe beside other threads; at worst
  // a second loader's copy is dropped.
  thread_ = std::thread([] { FcInit(); });
#endif
}

FontConfigPreload::~FontConfigPreload() { Wait(); }

void FontConfigPreload::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vormaline
