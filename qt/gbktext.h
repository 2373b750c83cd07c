#pragma once

#include <QString>
#include <QUrl>
#include <string>
#include <string_view>

namespace vormaline {

// The one crossing between the program's GBK byte texts and Qt's strings,
// through the program's codec (text/gb18030.h): every GBK character keeps its
// two bytes, and a character GBK lacks (an emoji typed into a name) is written
// in GB18030's four-byte form instead of being dropped. Bytes that are no
// character show as U+FFFD. Line breaks are CR LF in the bytes and a single
// '\n' in Qt. Text shown in a box that must go back as it was read goes
// through the box's KeptText (text/kepttext.h) instead.
QString FromGbk(std::string_view gbk);
std::string ToGbk(const QString& text);

// The same UTF-16 units, as Qt's string and as the codec's view of one.
QString ToQString(const std::u16string& text);
std::u16string_view View(const QString& text);

// What the link opener and the web panel hand to the platform for a stored
// address. An address without a scheme (the home page is stored as a bare host
// name) is read the way a browser reads a typed address, so it becomes an http
// address; on Linux the desktop would otherwise take it for a file name and open
// nothing.
QUrl AddressToUrl(const std::string& address);

}  // namespace vormaline
