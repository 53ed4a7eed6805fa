/*
 * Implements the login record and, through a tuning function, marks the login parameters as
 * secret.
 */
#include "recstore/records/LoginReq.h"

namespace zavodurez {

namespace {
void tuneLoginReq(StructDes& des) { des.setSecret(LoginReq::ITEM_m_vecLoginParams); }
}  // namespace

ZW_RECORD_IMPL_TUNED(LoginReq, ZW_LoginReq_FIELDS, tuneLoginReq)

}  // namespace zavodurez
