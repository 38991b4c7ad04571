#pragma once
// Pixel-for-pixel comparison of a drawn picture with its golden image <folder>/<name>.png,
// the folder relative to the source tree. With ONDRELIX_REGENERATE_GOLDEN set the picture is
// stored as the golden image instead. A failing comparison leaves the drawn picture as
// "<name>.drawn.png" in the test's working folder. Header-only: its users link Qt Gui.
#include <QImage>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline void expectGolden(const QImage& image, const std::string& sourceFolder, const std::string& name) {
  const auto folder = std::filesystem::path(ONDRELIX_SOURCE_DIR) / sourceFolder;
  const auto golden = folder / (name + ".png");
  if (qEnvironmentVariableIsSet("ONDRELIX_REGENERATE_GOLDEN")) {
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(image.save(QString::fromStdString(golden.string())));
    return;
  }
  const QImage want(QString::fromStdString(golden.string()));
  ASSERT_FALSE(want.isNull()) << "missing " << golden;
  if (want.convertToFormat(QImage::Format_RGB32) != image.convertToFormat(QImage::Format_RGB32)) {
    const auto drawn = std::filesystem::current_path() / (name + ".drawn.png");
    image.save(QString::fromStdString(drawn.string()));
    ADD_FAILURE() << name << " differs from " << golden << "; drawn: " << drawn;
  }
}
