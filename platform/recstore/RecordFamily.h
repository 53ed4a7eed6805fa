#pragma once
// Families of record classes that a consumer treats apart. A credit account's own records (its
// funds record, credit subjects and contracts) say so with ZW_CREDIT_RECORD on the line after
// their ZW_RECORD line; a class derived from one is of the family too. The scripting bindings
// register the family in a step of its own.
#include <type_traits>

#define ZW_CREDIT_RECORD static constexpr bool ZW_IS_CREDIT_RECORD = true;

namespace zavodurez {

template <class T, class = void>
struct IsCreditRecord : std::false_type {};
template <class T>
struct IsCreditRecord<T, std::void_t<decltype(T::ZW_IS_CREDIT_RECORD)> > : std::bool_constant<T::ZW_IS_CREDIT_RECORD> {};

}  // namespace zavodurez
