/*
 * Builds a complete report in code, with nothing to load from disk. The entry point is document():
 * it fills the report through firstPage and graphicPages and calls PrepareReport last, once all
 * the pages are in place. The helpers create a view, give it its box and hand it to the page, then
 * set the remaining properties through the reference that comes back. Boxes are in report units,
 * 3.6 to the millimetre, which strip relies on to turn a width into seconds.
 */
#pragma once
// A report document of the layer's objects for the PDF export tests, benchmark and
// screenshots: a portrait page of memos in every frame style and alignment, a rotated
// memo, pictures in each fit mode, a line and a rich-text conclusion with bold, italic and
// accents; then landscape pages of graphic views, trends and three-lead signal strips of a
// synthetic ECG, alternating.
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ClockTime.h"
#include "SyntheticEcg.h"
#include "TTrend.h"
#include "TfrLineView.h"
#include "TfrMemoView.h"
#include "TfrPictureView.h"
#include "TfrReport.h"
#include "TfrRichView.h"
#include "TfrSignalView.h"
#include "TfrTrendView.h"

namespace sample {

// The \'xx escapes are bytes of code page 1252, so \'e9 is é, and \fs20 counts half points, which
// gives 10-point text. A change of wording here has to be made in conclusionText too.
inline constexpr const char* conclusionRtf =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 Prueba ergom\\'e9trica {\\b cl\\'ednicamente negativa} y "
    "{\\i el\\'e9ctricamente} negativa para isquemia mioc\\'e1rdica.\\par "
    "Frecuencia card\\'edaca m\\'e1xima alcanzada: 152 lpm (91 % de la te\\'f3rica), sin arritmias ni "
    "angor durante el esfuerzo ni la recuperaci\\'f3n.\\par\n}";
// The conclusion as a reader sees it, paragraphs joined by a blank.
inline constexpr const char* conclusionText =
    "Prueba ergométrica clínicamente negativa y eléctricamente negativa para isquemia miocárdica. "
    "Frecuencia cardíaca máxima alcanzada: 152 lpm (91 % de la teórica), sin arritmias ni angor durante "
    "el esfuerzo ni la recuperación.";
inline constexpr const char* rotatedText = "Texto girado";

// Add takes over the view, which leaves the local pointer empty, so callers go on with the
// returned reference.
template <typename View>
View& add(TfrPage& page, std::unique_ptr<View> view, int x, int y, int dx, int dy) {
  view->x = x;
  view->y = y;
  view->dx = dx;
  view->dy = dy;
  return page.Add(std::move(view));
}

inline TfrMemoView& memo(TfrPage& page, int x, int y, int dx, int dy, const std::string& text,
                         double size = 10) {
  auto& view = add(page, std::make_unique<TfrMemoView>(), x, y, dx, dy);
  view.Memo = {text};
  view.Font.Size = size;
  return view;
}

inline QImage gradient(int width, int height) {
  // Red grows with x and blue with y over a constant green. Integer division keeps both just under
  // 255: the last of 200 columns has red 255 * 199 / 200 = 253.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(255 * x / width, 120, 255 * y / height));
  return image;
}

inline void picture(TfrPage& page, int x, int kind, bool stretch, bool keepRatio, const QImage& image) {
  auto& view = add(page, std::make_unique<TfrPictureView>(), x, 400, 150, 110);
  // A JPEG goes in as encoded bytes through LoadFromData, with no kind set here; the other kinds
  // take the image and their kind directly.
  if (kind == pkJpeg) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    view.LoadFromData(bytes.toStdString());
  } else {
    view.Picture = image;
    view.Kind = kind;
  }
  view.Stretch = stretch;
  view.KeepRatio = keepRatio;
  view.FrameTyp = frAll;
}

inline void firstPage(TfrReport& report) {
  TfrPage& page = report.AddPage();
  auto& title = memo(page, 40, 30, 676, 40, "Informe de prueba de esfuerzo", 16);
  title.Font.Bold = true;
  title.Alignment = haCenter;
  title.VAlignment = vaCenter;
  title.FillColor = QColor(225, 230, 240);
  title.FrameTyp = frAll;
  title.FrameWidth = 2;
  const char* alignments[] = {"izquierda", "derecha", "centrada"};
  // The style number sets the row and the look. Style 5 sits at y = 290, is centred (5 % 3 = 2),
  // bold (odd) and not italic (5 % 4 = 1). The names in the array must keep the order of the
  // alignment codes, since the same remainder goes into Alignment.
  for (int style = fsSolid; style <= fsInsideFrame; ++style) {
    auto& view = memo(page, 40, 90 + 40 * style, 520, 30,
                      "Marco de estilo " + std::to_string(style) + ", texto a la " + alignments[style % 3]);
    view.Alignment = style % 3;
    view.VAlignment = style % 3 == 0 ? vaTop : vaCenter;
    view.FrameTyp = frAll;
    view.FrameStyle = style;
    view.Font.Bold = style % 2 == 1;
    view.Font.Italic = style % 4 >= 2;
  }
  auto& rotated = memo(page, 620, 90, 50, 270, rotatedText, 12);
  rotated.Rotated = true;
  rotated.FrameTyp = frAll;
  // The 200 x 100 gradient has another shape than the 150 x 110 box, so keeping the ratio and
  // filling the box give different results; the 60 x 40 one fits unscaled.
  picture(page, 40, pkBitmap, true, true, gradient(200, 100));
  picture(page, 230, pkJpeg, true, false, gradient(200, 100));
  picture(page, 420, pkBitmap, false, false, gradient(60, 40));
  auto& line = add(page, std::make_unique<TfrLineView>(), 40, 560, 676, 0);
  line.SetHorizontal(true);
  line.FrameWidth = 2;
  memo(page, 40, 580, 676, 24, "Conclusiones", 12).Font.Bold = true;
  auto& conclusion = add(page, std::make_unique<TfrRichView>(), 40, 610, 676, 150);
  conclusion.RichText = conclusionRtf;
  conclusion.FrameTyp = frAll;
  memo(page, 40, 1010, 676, 24, "Página [PAGE#]").Alignment = haRight;
}

inline void trend(TfrPage& page, int x, int y, int dx, int dy) {
  auto& view = add(page, std::make_unique<TfrTrendView>(), x, y, dx, dy);
  TTrend trend;
  // A rise from 80 to about 150 with a wave of 5 on it, so the curve stays within the value limits
  // of 0 to 200.
  for (int s = 0; s <= 900; s += 5) trend.add(s, 80 + 70 * s / 900.0 + 5 * std::sin(s / 40.0));
  view.setTimeLimits(0, daysFromSeconds(900));
  view.setValueLimits(0, 200);
  view.setScaleInterval(daysFromSeconds(60), 10);
  view.setNumberFormat("0");
  view.setData(0, &trend);
  view.FrameTyp = frAll;
}

inline void strip(TfrPage& page, int x, int y, int dx, int dy) {
  auto& view = add(page, std::make_unique<TfrSignalView>(), x, y, dx, dy);
  // Built once and shared by all strips, each of which shows the signal from time 0.
  static const SyntheticEcg ecg(3, SyntheticEcg::Options{});
  view.samplingRate = 250;
  view.resolution = 16;
  view.rangeMinimum = -8.192;
  view.rangeMaximum = 8.192;
  // A width of 990 units is 275 mm, hence 11 s and 2750 samples a lead. The count is read back
  // from the view, so this call comes first.
  view.setStripLength(dx / 3.6 / 25);  // 25 mm/s
  const int count = static_cast<int>(view.stripLength * view.samplingRate);
  for (int lead = 0; lead < 3; ++lead) {
    // 16 bits over 16.384 mV make 4000 steps per millivolt, the factor used below. The reference
    // serves one lead only, as the next emplace_back may move the vectors.
    auto& samples = view.samples.emplace_back(count);
    for (int i = 0; i < count; ++i)
      samples[i] = static_cast<short>(std::lround(ecg.millivolts(lead, i / 250.0) * 4000));
  }
  view.leadNames = {"I", "II", "III"};
  for (long k = 0; ecg.beatTime(k) < view.stripLength; ++k) view.marks.push_back({ecg.beatTime(k), 0.8});
  view.FrameTyp = frAll;
}

// Landscape pages holding `views` graphic views in all, at most `perPage` on a page in a
// column.
inline void graphicPages(TfrReport& report, int views, int perPage) {
  // The inner loop advances placed, so three views at two a page give pages of two and one. No
  // views add no page; perPage must be at least 1.
  for (int placed = 0; placed < views;) {
    TfrPage& page = report.AddPage(2100, 2970, poLandscape);
    const int here = std::min(perPage, views - placed);
    // Two views share 720 units less one gap of 10: 355 each, at y = 18 and 383.
    const int height = (720 - 10 * (here - 1)) / here;
    for (int i = 0; i < here; ++i, ++placed) {
      const int y = 18 + i * (height + 10);
      // The parity runs on across pages, so with one view a page the pages themselves alternate.
      if (placed % 2 == 0)
        trend(page, 40, y, 990, height);
      else
        strip(page, 40, y, 990, height);
    }
  }
}

// The document: the first page, then `views` graphic views `perPage` to a page.
inline std::unique_ptr<TfrReport> document(int views = 2, int perPage = 2) {
  auto report = std::make_unique<TfrReport>();
  report->Title = "Prueba de esfuerzo – Pérez García";
  firstPage(*report);
  graphicPages(*report, views, perPage);
  report->PrepareReport();
  return report;
}

}  // namespace sample
