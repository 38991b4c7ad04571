#pragma once
// Internal. The command exchange of the serial drivers: up to three attempts, each of which
// discards what came before it (what was written before goes out first), writes the frame and
// reads the whole reply. The first complete reply ends the exchange with the reply's test,
// right or wrong; a reply still incomplete at the time-out may complete during the retry wait
// that follows, as it answers this attempt and no other. Three incomplete attempts give false.
#include <functional>
#include <string_view>

#include "ByteStream.h"

bool commandExchange(ByteStream& stream, std::string_view frame, int replyLength,
                     const std::function<bool(std::string_view reply)>& accept);

// The exchange whose reply must equal `expected`.
bool commandExchange(ByteStream& stream, std::string_view frame, std::string_view expected);
