#include "CommandExchange.h"

#include <string>

#include "SerialTiming.h"

bool commandExchange(ByteStream& stream, std::string_view frame, int replyLength,
                     const std::function<bool(std::string_view reply)>& accept) {
  stream.purge();
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string reply;
    if (stream.writeBytes(frame) == int(frame.size()) && stream.readBytes(reply, replyLength) == replyLength)
      return accept(reply);
    waitRetry();
  }
  return false;
}

bool commandExchange(ByteStream& stream, std::string_view frame, std::string_view expected) {
  return commandExchange(stream, frame, int(expected.size()),
                         [expected](std::string_view reply) { return reply == expected; });
}
