/*
 * Drives one FTDI converter through a single libftdi context that lives as long as the object,
 * while the device may be opened and closed repeatedly. open must succeed first: before that, and
 * after close, the other operations return notOpened without calling the library. Library errors
 * pass through as their negative codes; byte counts travel in the reference parameters, not in the
 * status.
 */
#include "LibFtdiDevice.h"

#include <ftdi.h>

#include <chrono>
#include <thread>

namespace {

// Negative like the library's own errors, so a caller that tests for non-zero handles both kinds
// alike.
constexpr int notOpened = -1000;
constexpr int badArgument = -1001;

// A libftdi result as a status: its negative error codes, 0 for success.
int status(int result) {
  return result < 0 ? result : 0;
}

}  // namespace

LibFtdiDevice::LibFtdiDevice() : context(ftdi_new()) {}

LibFtdiDevice::~LibFtdiDevice() {
  // Does nothing when no device is open. It must come before ftdi_free, because closing still uses
  // the context.
  close();
  ftdi_free(context);
}

int LibFtdiDevice::open(int index) {
  if (!context) return notOpened;
  if (opened) close();
  ftdi_device_list* devices = nullptr;
  // Vendor and product 0 make libftdi search for its default FTDI ids.
  int found = ftdi_usb_find_all(context, &devices, 0, 0);
  if (found < 0) return found;
  int result = badArgument;
  ftdi_device_list* entry = devices;
  // An index past the end walks to null: with one device, index 1 leaves `entry` null and the
  // result badArgument.
  for (int i = 0; entry && i < index; ++i) entry = entry->next;
  if (index >= 0 && entry) result = ftdi_usb_open_dev(context, entry->dev);
  // Freed only after the open, which still needs the entry's device.
  ftdi_list_free(&devices);
  opened = result == 0;
  return status(result);
}

int LibFtdiDevice::close() {
  if (!opened) return notOpened;
  // Cleared first, so the object counts as closed even if the library call reports an error.
  opened = false;
  return status(ftdi_usb_close(context));
}

int LibFtdiDevice::read(std::uint8_t* buffer, int count, int& received) {
  received = 0;
  if (!opened) return notOpened;
  // libftdi returns what has arrived so far; wait for the rest up to the time-out.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(readTimeout);
  // Each pass asks only for the remainder: if 4 of 10 bytes have come, the next call may add 6 at
  // offset 4. A time-out also returns 0, so callers must compare `received` with `count`; after an
  // error it holds what came before.
  while (received < count) {
    int n = ftdi_read_data(context, buffer + received, count - received);
    if (n < 0) return n;
    received += n;
    // Tested after reading, so even a time-out of 0 makes one attempt.
    if (received == count || std::chrono::steady_clock::now() >= deadline) break;
    // Pauses only after an empty read, to avoid spinning while data is still due.
    if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

int LibFtdiDevice::write(const std::uint8_t* data, int count, int& written) {
  written = 0;
  if (!opened) return notOpened;
  int n = ftdi_write_data(context, data, count);
  if (n < 0) return n;
  written = n;
  return 0;
}

int LibFtdiDevice::setBaudRate(int bitsPerSecond) {
  if (!opened) return notOpened;
  return status(ftdi_set_baudrate(context, bitsPerSecond));
}

int LibFtdiDevice::setDataCharacteristics(int wordLength, int stopBits, int parity) {
  if (!opened) return notOpened;
  // The codes equal the values of libftdi's enumerations, so once checked they can simply be cast.
  if ((wordLength != 7 && wordLength != 8) || stopBits < 0 || stopBits > 2 || parity < 0 || parity > 4)
    return badArgument;
  return status(ftdi_set_line_property(context, static_cast<ftdi_bits_type>(wordLength),
                                       static_cast<ftdi_stopbits_type>(stopBits),
                                       static_cast<ftdi_parity_type>(parity)));
}

int LibFtdiDevice::setFlowControl(int flowControl, std::uint8_t, std::uint8_t) {
  if (!opened) return notOpened;
  if (flowControl != 0) return badArgument;
  return status(ftdi_setflowctrl(context, SIO_DISABLE_FLOW_CTRL));
}

int LibFtdiDevice::purge(int mask) {
  if (!opened) return notOpened;
  int result = 0;
  // A failed receive purge skips the transmit purge and its error is returned. A mask with neither
  // bit succeeds without doing anything.
  if (mask & purgeReceive) result = ftdi_tciflush(context);
  if (result == 0 && (mask & purgeTransmit)) result = ftdi_tcoflush(context);
  return status(result);
}

int LibFtdiDevice::setTimeouts(int readMilliseconds, int writeMilliseconds) {
  if (!opened) return notOpened;
  if (readMilliseconds < 0 || writeMilliseconds < 0) return badArgument;
  // Kept twice: readTimeout limits the whole loop in read, the context's value a single USB
  // transfer.
  readTimeout = readMilliseconds;
  context->usb_read_timeout = readMilliseconds;
  context->usb_write_timeout = writeMilliseconds;
  return 0;
}

int LibFtdiDevice::setUsbParameters(int inTransferSize, int outTransferSize) {
  if (!opened) return notOpened;
  if (inTransferSize < 0 || outTransferSize < 0) return badArgument;
  int result = 0;
  if (inTransferSize > 0) result = ftdi_read_data_set_chunksize(context, inTransferSize);
  if (result == 0 && outTransferSize > 0) result = ftdi_write_data_set_chunksize(context, outTransferSize);
  return status(result);
}
