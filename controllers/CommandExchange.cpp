/*
 * Sends one frame and judges the bytes that come back. The overload with a fixed reply only
 * supplies its length and an equality test to the general one.
 */
#include "CommandExchange.h"

#include <string>

#include "SerialTiming.h"

bool commandExchange(ByteStream& stream, std::string_view frame, int replyLength,
                     const std::function<bool(std::string_view reply)>& accept) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    stream.purge();
    std::string reply, late;
    if (stream.writeBytes(frame) != int(frame.size()) || stream.readBytes(reply, replyLength) < 0) {
      waitRetry();
      continue;
    }
    if (int(reply.size()) == replyLength) return accept(reply);
    const int missing = replyLength - int(reply.size());
    // Asks only for the rest: with 8 bytes expected and 5 received, it waits for 3. Any other
    // result goes on to another attempt, if one remains.
    if (stream.readBytesWithin(late, missing, serialTiming().retryWait) == missing)
      return accept(reply + late);
  }
  return false;
}

bool commandExchange(ByteStream& stream, std::string_view frame, std::string_view expected) {
  return commandExchange(stream, frame, int(expected.size()),
                         [expected](std::string_view reply) { return reply == expected; });
}
