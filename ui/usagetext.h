#pragma once

#include <string>

namespace vormaline {

// The output box's initial text: 18 lines joined by CR LF, none after the last,
// in GBK. The shop host and contact number come from the build settings.
std::string UsageText();
// The same text in UTF-8 with lines joined by '\n', as a toolkit takes it.
const std::string& UsageTextUtf8();

}  // namespace vormaline
