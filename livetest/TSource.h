#pragma once
// Abstract acquisition source: a device or a file that delivers the ECG as interleaved
// little-endian 16-bit frames (I, II, III, aVR, aVL, aVF, V1-V6, CM5) in converter
// counts. It is created and deleted in the main thread, started and stopped in the
// acquisition driver's thread.

class TSource {
 public:
  virtual ~TSource() = default;

  // Lets the source deliver; does nothing while it already does.
  virtual void start() = 0;
  // False when not started or when the source can deliver no more.
  virtual bool isHealthy() const = 0;
  virtual int getStatus() const = 0;
  // Bytes waiting to be read; 0 when not started.
  virtual int available() const = 0;
  // Takes up to `count` waiting bytes, oldest first; returns how many it took.
  virtual int read(char* buffer, int count) = 0;
  // Ends delivery and drops what is waiting; does nothing when not started.
  virtual void stop() = 0;

  virtual int getChannelCount() const = 0;
  virtual int getSampleRate() const = 0;
  virtual int getBytesPerSample() const = 0;
  // Significant bits of each sample.
  virtual int getBitsPerSample() const = 0;
};
