#include "toolbox/MachineInfo.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include <boost/filesystem.hpp>

#include "toolbox/StringUtil.h"

namespace utils {

namespace {

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!in || !std::getline(in, line)) return std::string();
    return trim(line);
}

// Closes the descriptor when it goes out of scope.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool routeTo(const std::string& peerAddress, sockaddr_storage& local) {
    std::string host = trim(peerAddress), port = "9";
    std::string h;
    int p = 0;
    if (getIpPort(host, h, p)) {
        host = h;
        port = std::to_string(p);
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    addrinfo* res = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), port.c_str(), &hints, &res) != 0 || !res) return false;
    bool ok = false;
    {
        Fd s{::socket(res->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
        socklen_t len = sizeof local;
        ok = s.fd >= 0 && ::connect(s.fd, res->ai_addr, res->ai_addrlen) == 0 &&
             ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&local), &len) == 0;
    }
    freeaddrinfo(res);
    return ok;
}

std::string addressText(const sockaddr* sa) {
    char buf[INET6_ADDRSTRLEN] = {0};
    if (sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
    else if (sa->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, buf, sizeof buf);
    return buf;
}

bool isPhysicalDisk(const std::string& name) {
    static const char* const kVirtual[] = {"loop", "ram", "zram", "dm-", "md", "sr", "fd", "nbd"};
    for (const char* prefix : kVirtual)
        if (name.compare(0, std::strlen(prefix), prefix) == 0) return false;
    return !name.empty();
}

}  // namespace

std::string getLocalIpTool(const std::string& peerAddress) {
    sockaddr_storage local{};
    if (!routeTo(peerAddress, local)) return std::string();
    return addressText(reinterpret_cast<const sockaddr*>(&local));
}

std::string getLocalMacTool(const std::string& peerAddress) {
    const std::string ip = getLocalIpTool(peerAddress);
    if (ip.empty()) return std::string();
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::string();
    std::string ifname;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK)) continue;
        if (addressText(i->ifa_addr) == ip) {
            ifname = i->ifa_name;
            break;
        }
    }
    freeifaddrs(list);
    if (ifname.empty() || ifname.size() >= IFNAMSIZ) return std::string();
    Fd s{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (s.fd < 0) return std::string();
    ifreq req{};
    std::memcpy(req.ifr_name, ifname.c_str(), ifname.size());
    if (::ioctl(s.fd, SIOCGIFHWADDR, &req) != 0) return std::string();
    const unsigned char* m = reinterpret_cast<const unsigned char*>(req.ifr_hwaddr.sa_data);
    if (!(m[0] | m[1] | m[2] | m[3] | m[4] | m[5])) return std::string();
    char buf[18];
    std::snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x", m[0], m[1], m[2], m[3], m[4], m[5]);
    return buf;
}

std::string getDiskName() {
    boost::system::error_code ec;
    std::vector<std::string> names;
    for (boost::filesystem::directory_iterator it("/sys/block", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        if (isPhysicalDisk(n)) return n;
    return std::string();
}

std::string getDiskInfo() {
    const std::string name = getDiskName();
    if (name.empty()) return std::string();
    const std::string sectors = readFirstLine("/sys/block/" + name + "/size");
    char* end = nullptr;
    unsigned long long n = std::strtoull(sectors.c_str(), &end, 10);
    if (sectors.empty() || *end) return name;
    return name + "," + std::to_string(n * 512ULL);
}

std::string getSimpleDiskId() {
    const std::string name = getDiskName();
    if (name.empty()) return std::string();
    for (const char* leaf : {"/device/serial", "/serial", "/device/wwid", "/wwid"}) {
        std::string v = readFirstLine("/sys/block/" + name + leaf);
        if (!v.empty()) return v;
    }
    return std::string();
}

std::string getUserName() {
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return found->pw_name;
    const char* env = std::getenv("USER");
    return env ? env : "";
}

std::string getCpuId(bool) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return std::string();
    char buf[17];
    std::snprintf(buf, sizeof buf, "%08X%08X", d, a);
    return buf;
#else
    return std::string();
#endif
}

std::string getCpuIdEx() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned r[4] = {0, 0, 0, 0};
    if (!__get_cpuid(0, &r[0], &r[1], &r[2], &r[3])) return std::string();
    char vendor[13] = {0};
    std::memcpy(vendor, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    char brand[49] = {0};
    unsigned maxExt = __get_cpuid_max(0x80000000, nullptr);
    if (maxExt >= 0x80000004)
        for (unsigned i = 0; i < 3; ++i) __get_cpuid(0x80000002 + i, reinterpret_cast<unsigned*>(brand + 16 * i),
                                                     reinterpret_cast<unsigned*>(brand + 16 * i + 4),
                                                     reinterpret_cast<unsigned*>(brand + 16 * i + 8),
                                                     reinterpret_cast<unsigned*>(brand + 16 * i + 12));
    std::string b = trim(brand);
    return b.empty() ? std::string(vendor) : std::string(vendor) + " " + b;
#else
    return std::string();
#endif
}

std::string getBiosId(bool) {
    std::string v = readFirstLine("/sys/class/dmi/id/product_uuid");
    return v.empty() ? readFirstLine("/sys/class/dmi/id/product_serial") : v;
}

std::string getGuid() {
    std::string v = readFirstLine("/etc/machine-id");
    return v.empty() ? readFirstLine("/var/lib/dbus/machine-id") : v;
}

std::string getAppDir() {
    boost::system::error_code ec;
    boost::filesystem::path exe = boost::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return std::string();
    return exe.parent_path().string();
}

}  // namespace utils
