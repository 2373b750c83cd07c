#pragma once

#include <QString>
#include <string>

namespace vormaline {

// The output box's initial text: 18 lines joined by CR LF, none after the last,
// in GBK. The shop host and contact number come from the build settings.
std::string UsageText();
// The same text as the box shows it, lines joined by '\n'.
QString UsageDisplayText();

}  // namespace vormaline
