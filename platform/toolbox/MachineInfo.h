#pragma once
// Facts about this machine and process, read from Linux. Every call returns "" when the
// fact is unavailable and never throws; texts are returned as read (callers clean them
// with convKeyword). Callable from any thread.
#include <string>

namespace utils {

// Dotted address of the local interface that routes to `peerAddress` ("ip" or "ip:port",
// IPv4 or IPv6, numeric only: no name lookup). A connected UDP socket is asked for its
// local address; no packet is sent.
std::string getLocalIpTool(const std::string& peerAddress);
// MAC ("aa:bb:cc:dd:ee:ff") of that interface; "" for loopback or an interface without one.
std::string getLocalMacTool(const std::string& peerAddress);

// The first physical disk (not loop, ram, zram, device-mapper, md or optical): its name
// ("vda", "sda", "nvme0n1"), "name,size-in-bytes", and its serial number or WWID.
std::string getDiskName();
std::string getDiskInfo();
std::string getSimpleDiskId();

// Name of the effective user.
std::string getUserName();
// x86 processor signature and feature words of CPUID leaf 1 as 16 hex digits; the flag
// is accepted for callers that pass it.
std::string getCpuId(bool flag);
// Processor vendor and brand text ("AuthenticAMD AMD EPYC ...").
std::string getCpuIdEx();
// Product UUID, else serial number, of /sys/class/dmi/id (root may be needed); the flag
// is accepted for callers that pass it.
std::string getBiosId(bool flag);
// The machine id of /etc/machine-id (or /var/lib/dbus/machine-id).
std::string getGuid();

// Directory of the running program file, without a trailing '/'.
std::string getAppDir();

}  // namespace utils
