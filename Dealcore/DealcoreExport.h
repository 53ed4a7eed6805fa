#pragma once
// Symbols of the trading-service library that hosts, panels and scripts link against.
#define DEALCORE_EXPORT __attribute__((visibility("default")))
