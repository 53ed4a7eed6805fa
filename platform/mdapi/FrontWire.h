#pragma once
// The line protocol between the loopback API and the simulated front: one message a line,
// its words separated by tabs, the first word its kind.
//   client -> front: LOGIN broker user password requestId | SUB code | UNSUB code
//   front -> client: LOGIN_OK tradingDay broker user requestId | LOGIN_ERR errorId text requestId
//                    SUB_OK code | SUB_ERR code errorId text | UNSUB_OK code | DEPTH record
// A record is written as DepthText writes it. Tabs and line ends never occur inside a word: a
// word that holds one is refused by the sender.
#include <string>
#include <vector>

namespace mdapi {
namespace wire {

extern const char* const LOGIN;
extern const char* const LOGIN_OK;
extern const char* const LOGIN_ERR;
extern const char* const SUB;
extern const char* const SUB_OK;
extern const char* const SUB_ERR;
extern const char* const UNSUB;
extern const char* const UNSUB_OK;
extern const char* const DEPTH;

// Error id of a refused login.
constexpr int kLoginRefused = 3;

// The line of the words, its end included; empty when a word holds a tab or a line end.
std::string line(const std::vector<std::string>& words);
// The words of a line (without its end).
std::vector<std::string> words(const std::string& line);

}  // namespace wire
}  // namespace mdapi
