// Keeps a crash inside a driver, a camera's filter or a pixel copy from taking the host down.
#pragma once

#include <cstdint>
#include <type_traits>

namespace vantu {

// False when the body raised a structured exception. The native build has sanitizers instead, and only calls the body.
[[nodiscard]] bool RunGuarded(void (*pfnBody)(void* pContext), void* pContext);

// Runs `body` and returns false when it faulted. A fault leaves the body without running destructors, so a body makes
// the call and nothing else: it takes no lock and owns nothing. It traces nothing; the caller does.
template <class Body>
[[nodiscard]] bool Guarded(Body body)
{
    return RunGuarded([](void* pBody) { (*static_cast<Body*>(pBody))(); }, &body);
}

// The body of a Safe... wrapper: the result of `call`, or onFault with *pulException set to 1.
template <class Call, class Result = std::invoke_result_t<Call>>
Result GuardedCall(uint32_t* pulException, std::type_identity_t<Result> onFault, Call call)
{
    Result result = onFault;
    *pulException = Guarded([&] { result = call(); }) ? 0 : 1;
    return *pulException ? onFault : result;
}

} // namespace vantu
