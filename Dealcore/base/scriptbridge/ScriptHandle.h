#pragma once
// A global of a state that stands for an object the state must not keep alive (its task, the
// root object): the handle resolves the object at each call, so a state holds no share of what
// owns it. Handle::resolve() gives the object or throws (the binder raises it in the script).
#include <utility>

namespace zavodurez {
namespace scriptbridge {

template <class Handle, class F, F f>
struct ThroughHandle;

template <class Handle, class C, class R, class... A, R (C::*f)(A...)>
struct ThroughHandle<Handle, R (C::*)(A...), f> {
    static R call(const Handle& handle, A... args) { return ((*handle.resolve()).*f)(std::forward<A>(args)...); }
};

template <class Handle, class C, class R, class... A, R (C::*f)(A...) const>
struct ThroughHandle<Handle, R (C::*)(A...) const, f> {
    static R call(const Handle& handle, A... args) { return ((*handle.resolve()).*f)(std::forward<A>(args)...); }
};

// A free function whose first argument is the object.
template <class Handle, class C, class R, class... A, R (*f)(C&, A...)>
struct ThroughHandle<Handle, R (*)(C&, A...), f> {
    static R call(const Handle& handle, A... args) { return f(*handle.resolve(), std::forward<A>(args)...); }
};

// The method `f` bound to a handle class of the binder: `.def("name", throughHandle<H, &C::name>)`.
template <class Handle, auto f>
constexpr auto throughHandle = &ThroughHandle<Handle, decltype(f), f>::call;

}  // namespace scriptbridge
}  // namespace zavodurez
