#pragma once
// Internal. The InbraSport worker: owns the port at 9600 baud and, once started, sends the
// current speed and incline as the frame A0 speed incline every 100 ms until it is stopped.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "SerialPort.h"

class TInbraSportThread {
 public:
  // Opens the port; throws the port error. The worker waits for start().
  explicit TInbraSportThread(const std::string& portName);
  // Ends the worker when it runs, then closes the port.
  ~TInbraSportThread();
  TInbraSportThread(const TInbraSportThread&) = delete;
  TInbraSportThread& operator=(const TInbraSportThread&) = delete;

  // Starts the stream; after sendStop it sends nothing.
  void start();
  // Stores the encoded "speed" (km/h; factor 15 for a non-zero variant, else 10) or "incline"
  // (%, in half percent), each limited to one byte; false for any other name.
  bool setParam(const char* name, double value, int variant);
  // Ends the stream, then writes the stop byte AA, up to three times: whether it was written.
  bool sendStop();

 private:
  void Execute();
  void endWorker();

  SerialPort port;
  std::atomic<int> speed{0};
  std::atomic<int> incline{0};
  std::mutex mutex;
  std::condition_variable wake;
  bool endRequested = false;
  std::thread worker;
};
