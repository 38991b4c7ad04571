// Renders every registered scene to "<out>/<name>.png".
// usage: screenshots --mitdb119 DIR --demo DIR --noisy208 FILE --out DIR [NAME ...]
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Scene.h"

// The list is a function-local static, built on the first call, so code in another source file
// that runs before main can already add to it.
std::vector<Scene>& scenes() {
  static std::vector<Scene> all;
  return all;
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SceneContext context;
  std::filesystem::path out;
  std::vector<std::string> only;
  for (int i = 1; i < argc; ++i) {
    // An option is taken only when an argument follows it. A trailing "--out" is stored as a scene
    // name instead, so `out` stays empty and the run ends with the usage text and status 2.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--mitdb119") && hasValue)
      context.mitdb119 = argv[++i];
    else if (!std::strcmp(argv[i], "--demo") && hasValue)
      context.demo = argv[++i];
    else if (!std::strcmp(argv[i], "--noisy208") && hasValue)
      context.noisy208 = argv[++i];
    else if (!std::strcmp(argv[i], "--out") && hasValue)
      out = argv[++i];
    else
      only.push_back(argv[i]);
  }
  if (out.empty()) {
    std::fprintf(stderr,
                 "usage: screenshots --mitdb119 DIR --demo DIR --noisy208 FILE --out DIR [NAME ...]\n");
    return 2;
  }
  std::filesystem::create_directories(out);
  int failures = 0;
  for (const Scene& scene : scenes()) {
    if (!only.empty() && std::find(only.begin(), only.end(), scene.name) == only.end()) continue;
    const QImage image = scene.render(context);
    const auto file = out / (scene.name + ".png");
    // A null image and a failed save count alike. The loop goes on to the remaining scenes, and
    // one failure is enough for exit status 1.
    if (image.isNull() || !image.save(QString::fromStdString(file.string()))) {
      std::fprintf(stderr, "%s: not rendered\n", scene.name.c_str());
      ++failures;
    } else {
      std::printf("%s\n", file.c_str());
    }
  }
  return failures ? 1 : 0;
}
