#include <gtest/gtest.h>

#include <QApplication>

// GoogleTest inside a QApplication, set up as the program sets up its own.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
