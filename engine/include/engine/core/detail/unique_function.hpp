#pragma once
// Not API: a move-only type-erased callable (commands may capture move-only values).

#include <memory>
#include <type_traits>
#include <utility>

namespace engine::detail {

template <class Sig>
class UniqueFunction;

template <class R, class... A>
class UniqueFunction<R(A...)> {
public:
    UniqueFunction() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, UniqueFunction> && std::is_invocable_r_v<R, F&, A...>)
        UniqueFunction(F&& f)
        : impl_(std::make_unique<Impl<std::decay_t<F>>>(std::forward<F>(f))) {}

    explicit operator bool() const { return impl_ != nullptr; }
    R operator()(A... a) { return impl_->call(std::forward<A>(a)...); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R call(A... a) = 0;
    };
    template <class F>
    struct Impl final : Base {
        explicit Impl(F&& f) : fn(std::move(f)) {}
        explicit Impl(const F& f) : fn(f) {}
        R call(A... a) override { return fn(std::forward<A>(a)...); }
        F fn;
    };
    std::unique_ptr<Base> impl_;
};

}  // namespace engine::detail
