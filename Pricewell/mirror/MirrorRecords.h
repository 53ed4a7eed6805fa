#pragma once
// The mirror entry of one instrument (`quoter::QuoterInfo`) made from the two quote record
// kinds, with prices in whole price ticks, and the stock ids of a mirror's instruments.
//
// A price the source did not give (the largest finite double) becomes the mirror's missing
// mark, -5000 ticks; so does any price that has no tick count: no price tick, a price that is
// not finite, or one whose tick count leaves the 32-bit range. Pure functions; any thread.
#include <cstdint>
#include <string>

#include "feedline/Tickbook.h"
#include "recstore/records/CPriceData.h"

namespace quoter {

// The tick count a mirror sends for a price it does not have.
constexpr int32_t kMissingTicks = -5000;
// A settlement of this value goes out in an increment as 0.
constexpr int32_t kUnsentSettlement = 2147483647;

// Halves away from zero: below zero ceil(x - 0.5), else floor(x + 0.5).
double roundHalfAway(double x);

// The whole number nearest to price / tick, or `fallback` as above.
int32_t priceToTicks(double price, double tick, int32_t fallback);

// The entry of an instrument that has had no quote yet: open, high, low and last at the
// previous close divided by the tick and truncated; the missing mark when either is unusable.
QuoterInfo initialEntry(double preClose, double tick);

// A fresh entry from a quote; the caller copies the stored entry's id and tick after.
void fromPriceData(QuoterInfo& entry, const zavodurez::CPriceData& quote, double tick);
void fromQuoterAllData(const QuoterAllData& quote, double tick, QuoterInfo& entry);

// The leading decimal digits of a code as a number; 0 when it starts with none. Saturates at
// the 32-bit range.
int32_t leadingCodeNumber(const std::string& code);

// Markets whose stock ids and stock-list codes are the codes as numbers.
bool hasNumericCodes(const std::string& market);

}  // namespace quoter
