#pragma once
// A study's events, kept by some store.
#include "TErgoEvent.h"

class TErgoEventList {
 public:
  virtual ~TErgoEventList() = default;

  virtual int getCount() const = 0;
  // The event at the index, or null when the index is negative or not below the count.
  virtual TErgoEvent* getEvent(int index) = 0;
  // A new event appended at the end.
  virtual TErgoEvent* addEvent() = 0;
  // Removes and deletes the event at the index; an index out of range changes nothing.
  virtual void deleteEvent(int index) = 0;
  virtual void save() = 0;
};
