#pragma once

// GBK byte texts in QtTest comparisons: QCOMPARE prints a QByteArray's bytes
// when they differ, where a std::string only fails.

#include <QByteArray>
#include <string>
#include <string_view>

namespace vormaline::test {

inline QByteArray Bytes(std::string_view text) {
  return QByteArray(text.data(), qsizetype(text.size()));
}

inline std::string Std(const QByteArray& bytes) {
  return std::string(bytes.constData(), std::size_t(bytes.size()));
}

}  // namespace vormaline::test
