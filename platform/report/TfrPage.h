#pragma once
// A template page: paper, orientation, margins, bands and objects. Objects with a band
// belong to it; objects without one print once, where they stand, on the first page
// prepared from the template page.
#include "TfrBand.h"
#include "TfrView.h"

#include <memory>
#include <string>
#include <vector>

enum TfrOrientation { poPortrait = 0, poLandscape = 1 };

class TfrPage {
 public:
  TfrPage() = default;
  TfrPage(int paperWidth, int paperHeight, int orientation)
      : PaperWidth(paperWidth), PaperHeight(paperHeight), Orientation(orientation) {}
  TfrPage(const TfrPage&) = delete;
  TfrPage& operator=(const TfrPage&) = delete;

  // Paper in tenths of a millimetre as a portrait sheet; Orientation turns it.
  int PaperWidth = 2100, PaperHeight = 2970;
  int Orientation = poPortrait;
  // Margins in report units.
  int LeftMargin = 18, TopMargin = 18, RightMargin = 18, BottomMargin = 18;

  std::vector<std::unique_ptr<TfrBand>> Bands;
  std::vector<std::unique_ptr<TfrView>> Objects;

  // The sheet as oriented: tenths of a millimetre and report units.
  int SheetWidth() const { return Orientation == poLandscape ? PaperHeight : PaperWidth; }
  int SheetHeight() const { return Orientation == poLandscape ? PaperWidth : PaperHeight; }
  int Width() const;
  int Height() const;

  TfrBand& AddBand(std::unique_ptr<TfrBand> band);
  TfrBand& AddBand(const std::string& name, int type, int top, int height);
  // Appends the object; its Parent stays as set (a band of this page, or none).
  TfrView& Add(std::unique_ptr<TfrView> object);
  template <typename T>
  T& Add(std::unique_ptr<T> object) {
    T& added = *object;
    Add(std::unique_ptr<TfrView>(std::move(object)));
    return added;
  }

  // Look-ups by name without regard to case; null when absent.
  TfrView* FindObject(const std::string& name) const;
  TfrBand* FindBand(const std::string& name) const;
};
