#pragma once
// Internal. The command exchange of the serial drivers: the queues are discarded once, then
// up to three attempts write the frame and read the whole reply. The first complete attempt
// ends the exchange with the reply's test, right or wrong; an incomplete one is followed by
// the retry wait, and three give false.
#include <functional>
#include <string_view>

#include "ByteStream.h"

bool commandExchange(ByteStream& stream, std::string_view frame, int replyLength,
                     const std::function<bool(std::string_view reply)>& accept);

// The exchange whose reply must equal `expected`.
bool commandExchange(ByteStream& stream, std::string_view frame, std::string_view expected);
