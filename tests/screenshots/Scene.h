#pragma once
// Scenes of the screenshot tool: each renders one window or control over stored studies
// and is registered by a file of this folder with a static SceneRegistration.
#include <QImage>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

struct SceneContext {
  // Data folders made by scripts/screenshots with stress_run: each holds study 1.
  std::filesystem::path mitdb119;  // MIT-BIH record 119 (bigeminy), Bruce, 30 min
  std::filesystem::path demo;      // demonstration recording, Bruce, 20 min
  // MIT-BIH record 208 with electrode-motion noise at 0 dB (noise on from 5 min, 2 min on and
  // off), in the demonstration recording's layout.
  std::filesystem::path noisy208;
};

struct Scene {
  std::string name;  // file name without ".png"
  std::function<QImage(const SceneContext&)> render;
};

std::vector<Scene>& scenes();

struct SceneRegistration {
  SceneRegistration(std::string name, std::function<QImage(const SceneContext&)> render) {
    scenes().push_back({std::move(name), std::move(render)});
  }
};
