#include "KeepsakeFixture.h"

