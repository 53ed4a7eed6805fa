#pragma once
// Former name of a kit header, kept while tests written against it are merged; new tests
// include the kit header named below.
#include "recstore/records/CZwOrderTag.h"
#include "support/records/FeeBuilders.h"
#include "support/records/RecordBuilders.h"
