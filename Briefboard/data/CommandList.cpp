#include "Briefboard/data/CommandList.h"

#include "Briefboard/data/PanelLog.h"
#include "recstore/RecordConstants.h"

namespace KQ {

using zavodurez::INVALID_INT;

int compareCommands(const COrderCommandPtr& e, const COrderCommandPtr& k) {
    if (!e) return k ? -1 : 0;
    if (!k) return 1;
    const int tag = e->m_strSessionTag.compare(k->m_strSessionTag);
    if (tag != 0) return tag < 0 ? -1 : 1;
    if (e->m_nLocalID == INVALID_INT && k->m_nLocalID == INVALID_INT) {
        if (e->m_nID == k->m_nID) return 0;
        return e->m_nID < k->m_nID ? -1 : 1;
    }
    if (e->m_nLocalID == k->m_nLocalID) return 0;
    return e->m_nLocalID < k->m_nLocalID ? -1 : 1;
}

int searchCommand(const COrderCommandPtr& command, const CommandInfoList& list, ECommandSearchMode mode) {
    int low = 0;
    int high = list.size() - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = compareCommands(list[mid].cmd, command);
        if (c > 0) {
            high = mid - 1;
        } else if (c < 0) {
            low = mid + 1;
        } else {
            return mid;
        }
    }
    return mode == SEARCH_EXACT ? -1 : low;
}

void tryUpdateCommand(CommandInfoList& list, const COrderCommandPtr& command, bool log) {
    static const char* const kFn = "KQ::tryUpdateCommand";
    if (!command) return;
    const int i = searchCommand(command, list, SEARCH_EXACT);
    if (i >= 0) {
        const COrderCommandPtr old = list[i].cmd;
        if (old && old->m_nID != INVALID_INT && command->m_nID == INVALID_INT) {
            if (log)
                BB_FN_LOG(::utils::LOG_LEVEL_INFO, kFn,
                          boost::format("[cmd|%1%] [local|%2%] nIndex = %3%, session_tag = %4%, old id = %5%, do not update.") %
                              command->m_nID % command->m_nLocalID % i % command->m_strSessionTag % old->m_nID);
            return;
        }
        const int rowId = list[i].nRowId;
        list.removeAt(i);
        const int j = searchCommand(command, list, SEARCH_INSERT);
        COrderCommandInfoStruct entry;
        entry.cmd = command;
        entry.nRowId = rowId;
        list.insert(j, entry);
        if (log) {
            const char* why = !old ? "new cmd" : old->m_nID == INVALID_INT ? "old id invalid" : "new id not invalid";
            BB_FN_LOG(::utils::LOG_LEVEL_INFO, kFn,
                      boost::format("[cmd|%1%] [local|%2%] nIndex = %3%, session_tag = %4%, %5%, update at %6%.") %
                          command->m_nID % command->m_nLocalID % i % command->m_strSessionTag % why % j);
        }
        return;
    }
    const int j = searchCommand(command, list, SEARCH_INSERT);
    if (log)
        BB_FN_LOG(::utils::LOG_LEVEL_INFO, kFn,
                  boost::format("[cmd|%1%] [local|%2%] nIndex = %3%, session_tag = %4%, insert at %5%.") %
                      command->m_nID % command->m_nLocalID % i % command->m_strSessionTag % j);
    COrderCommandInfoStruct entry;
    entry.cmd = command;
    list.insert(j, entry);
}

QString commandRowKey(const COrderCommandPtr& command) {
    static const zavodurez::COrderCommand kDefault;
    const zavodurez::COrderCommand& c = command ? *command : kDefault;
    return QString("%1__%2__%3").arg(c.m_nID).arg(c.m_nLocalID).arg(QString::fromStdString(c.m_strSessionTag));
}

bool hasServerId(const COrderCommandPtr& command) { return command && command->m_nID != INVALID_INT; }

}  // namespace KQ
