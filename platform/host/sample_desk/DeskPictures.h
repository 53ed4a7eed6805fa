#pragma once
// Pictures of the panels at the end of the desk's morning, over the desk's own core: the
// instruction panel with the day's instructions in their statuses, one instruction's detail
// (its work flow, its progress and its orders side by side) and the fair-trade panel, each a
// PNG in the folder. The panels are the plug-ins loaded by file name from `pluginFolder`, shown
// to the desk's user (role 200, in every step of its work flow) through the panel host's client
// services.
//
// Makes the process's Qt application, on the offscreen platform when there is no display, and
// ends it before it returns: call it on the main thread, once, while the desk's stores are up.
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

namespace zavodurez {

class CAccountInfo;

namespace host {

struct DeskPictureRequest {
    std::string folder;        // created when missing
    std::string pluginFolder;  // holds libBriefboard.so and libEvenhand.so
    std::string user;
    int detailCommand = 0;     // the instruction whose detail is taken; 0: the first shown
    std::vector<boost::shared_ptr<CAccountInfo> > accounts;  // the user's accounts
};

// The pictures' paths in the order above; throws std::runtime_error when a plug-in does not
// load, a panel shows nothing or a picture cannot be written.
std::vector<std::string> saveDeskPictures(const DeskPictureRequest& request);

}  // namespace host
}  // namespace zavodurez
