#pragma once
// The sorted lists of instructions the panel keeps (pushes waiting for the next tick, the rows
// of the table widget): ordered by session tag, local id and id, so a local instruction and its
// server copy meet in one entry. GUI thread only; no lock.
#include <QList>
#include <QString>

#include "recstore/records/COrderCommand.h"
#include "recstore/records/COrderCommandInfoStruct.h"

namespace KQ {

using zavodurez::COrderCommandInfoStruct;
using zavodurez::COrderCommandPtr;
typedef QList<COrderCommandInfoStruct> CommandInfoList;

enum ECommandSearchMode { SEARCH_EXACT, SEARCH_INSERT };

// Negative when e sorts before k, 0 for the same instruction; a missing instruction sorts first.
int compareCommands(const COrderCommandPtr& e, const COrderCommandPtr& k);
// Exact: the index of the same instruction or -1. Insert: that index, else where it would go.
int searchCommand(const COrderCommandPtr& command, const CommandInfoList& list, ECommandSearchMode mode);
// Inserts the instruction, replaces the entry of the same instruction (keeping its row id), or
// keeps an entry with a server id against a version without one.
void tryUpdateCommand(CommandInfoList& list, const COrderCommandPtr& command, bool log);

// m_nID "__" m_nLocalID "__" m_strSessionTag; a null instruction gives a default one's key.
QString commandRowKey(const COrderCommandPtr& command);
bool hasServerId(const COrderCommandPtr& command);

}  // namespace KQ
