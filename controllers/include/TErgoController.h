#pragma once
// Exercise-machine controller of the strideplex library, the one header its users see.
// Controllers are made by createController and destroyed by freeController, both inside the
// library. createController throws std::runtime_error whose what() is the whole message
// text; a controller's operations never throw and report failure as false.

#include <string>

#define STRIDEPLEX_EXPORT __attribute__((visibility("default")))

class STRIDEPLEX_EXPORT TErgoController {
 public:
  virtual ~TErgoController();
  // Tests the link to the machine.
  virtual bool Check() = 0;
  // Starts the belt or the pedal load.
  virtual bool Start() = 0;
  virtual bool Stop() = 0;
  // Called after each group of SetParam calls; it has no effect.
  virtual bool Update() = 0;
  // One set-point, the name compared without regard to case: "speed" in km/h, "incline" in %,
  // "workload" in watts.
  virtual bool SetParam(const char* name, double value) = 0;

  // A new controller of the kind `id` names on the serial port `port` ("COM1" to "COM6", or a
  // device path); the caller frees it with freeController.
  static TErgoController* createController(const char* id, const char* port);
  // Deletes the controller; null does nothing.
  static void freeController(TErgoController* controller);

  // Entries "id/display name" and the port names, each list ended by a null pointer.
  static const char* const controllerNames[];
  static const char* const controllerPorts[];
  // The device a port name opens ("COM1" opens /dev/ttyS0 unless the library's settings name
  // another); a device path opens itself.
  static std::string portDevice(const char* port);

  int kind = 0;     // 0 treadmill, 1 cycle ergometer
  int variant = 0;  // model variant, read by the InbraSport driver only
};
