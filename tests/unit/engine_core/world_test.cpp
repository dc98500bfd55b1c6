#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core.hpp"

using namespace engine;

namespace {

// The defaulted equality lets the checks compare whole values.
struct Pos {
    float x = 0, y = 0;
    friend bool operator==(const Pos&, const Pos&) = default;
};
struct Vel {
    float x = 0, y = 0;
    friend bool operator==(const Vel&, const Vel&) = default;
};
struct Tag {};
struct Other {};
struct Score {
    int value = 0;
    friend bool operator==(const Score&, const Score&) = default;
};
// The unique_ptr makes this type uncopyable, so spawning, replacing or storing it as a resource
// compiles only if the World moves values all the way through.
struct MoveOnly {
    std::unique_ptr<int> p;
};

}  // namespace

TEST(WorldEntities, StaleIdIsDeadAndSlotIsReusedWithNewGeneration) {
    World w;
    Entity a = w.spawn(Pos{});
    EXPECT_TRUE(w.is_alive(a));
    EXPECT_TRUE(w.despawn(a));
    EXPECT_FALSE(w.is_alive(a));
    EXPECT_FALSE(w.despawn(a));
    Entity b = w.spawn(Pos{});
    // The slot index comes back, but the generation differs. That difference alone keeps the stale
    // id a from reaching the new occupant b.
    EXPECT_EQ(b.index(), a.index());
    EXPECT_NE(b.generation(), a.generation());
    EXPECT_FALSE(w.is_alive(a));
    EXPECT_FALSE(w.has<Pos>(a));
    EXPECT_EQ(w.get<Pos>(a), nullptr);
    // Writing through a stale id is refused with false; otherwise the Vel would land on b, which
    // now owns the slot.
    EXPECT_FALSE(w.insert(a, Vel{}));
    EXPECT_FALSE(w.is_alive(Entity::null()));
    EXPECT_EQ(to_string(Entity(3, 1)), "3v1");
    EXPECT_EQ(fmt::format("{}", Entity(3, 1)), "3v1");
}

TEST(WorldComponents, InsertGetRemoveTake) {
    World w;
    Entity e = w.spawn(Pos{1, 2}, Vel{3, 4});
    ASSERT_NE(w.get<Pos>(e), nullptr);
    EXPECT_EQ(*w.get<Pos>(e), (Pos{1, 2}));
    // Inserting over an existing component replaces the value and still returns true, whereas
    // remove returns true only if something was there to remove.
    EXPECT_TRUE(w.insert(e, Pos{5, 6}));
    EXPECT_EQ(*w.get<Pos>(e), (Pos{5, 6}));
    EXPECT_TRUE(w.remove<Vel>(e));
    EXPECT_FALSE(w.remove<Vel>(e));
    EXPECT_FALSE(w.has<Vel>(e));
    EXPECT_FALSE(w.remove<Score>(e));  // never stored type
    // take hands the value out and removes the component, but the entity itself stays alive even
    // when no component is left.
    auto taken = w.take<Pos>(e);
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, (Pos{5, 6}));
    EXPECT_FALSE(w.has<Pos>(e));
    EXPECT_TRUE(w.is_alive(e));

    Entity m = w.spawn(MoveOnly{std::make_unique<int>(7)});
    w.insert(m, MoveOnly{std::make_unique<int>(8)});
    EXPECT_EQ(*w.get<MoveOnly>(m)->p, 8);
}

TEST(WorldComponents, CountIsTheNumberOfEntitiesWithTheComponentHolesAside) {
    World w;
    EXPECT_EQ(w.count<Score>(), 0u);  // no storage yet
    Entity a = w.spawn(Score{1});
    w.spawn(Score{2}, Pos{});
    w.spawn(Pos{});
    w.remove<Score>(a);  // leaves a hole until the next flush
    // The storage still has two slots here, one of them a hole, so a count taken from its length
    // would give 2.
    EXPECT_EQ(w.count<Score>(), 1u);
    EXPECT_EQ(w.count<Pos>(), 2u);
}

TEST(WorldComponents, ReinsertCountsAsChangedNotAdded) {
    World w;
    Entity e = w.spawn(Score{1});
    Tick spawned = w.change_tick();
    // Without this step both writes would carry the same tick and added could not be told from
    // changed.
    w.increment_change_tick();
    w.insert(e, Score{2});
    auto t = w.component_ticks<Score>(e);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->added, spawned);
    EXPECT_GT(t->changed, spawned);
    // Both questions ask for something strictly later than the given tick. The insertion happened
    // at that tick itself, so it does not count as added since then, while the later replacement
    // counts as changed.
    EXPECT_FALSE(t->is_added(spawned));
    EXPECT_TRUE(t->is_changed(spawned));
}

TEST(WorldComponents, SetIfNeqWritesOnlyDifferentValues) {
    World w;
    Entity e = w.spawn();
    EXPECT_TRUE(w.set_if_neq(e, Score{1}));  // absent: inserted
    Tick first = w.component_ticks<Score>(e)->changed;
    w.increment_change_tick();
    EXPECT_FALSE(w.set_if_neq(e, Score{1}));
    // An equal value must leave the changed tick alone, even though the world's tick has moved on
    // since the first write.
    EXPECT_EQ(w.component_ticks<Score>(e)->changed, first);
    EXPECT_TRUE(w.set_if_neq(e, Score{2}));
    EXPECT_GT(w.component_ticks<Score>(e)->changed, first);
    EXPECT_EQ(w.get<Score>(e)->value, 2);
}

TEST(WorldComponents, MutMarksChangedOnlyOnWriteAccess) {
    World w;
    Entity e = w.spawn(Score{1});
    Tick before = w.component_ticks<Score>(e)->changed;
    w.increment_change_tick();
    {
        auto m = w.get_mut<Score>(e);
        EXPECT_EQ(m.read().value, 1);
        // The bypass really writes 5 but leaves the changed tick as it was; read() does not touch
        // it either. Only the arrow access further down marks the component.
        m.bypass_change_detection().value = 5;
    }
    EXPECT_EQ(w.component_ticks<Score>(e)->changed, before);
    w.get_mut<Score>(e)->value = 6;
    EXPECT_GT(w.component_ticks<Score>(e)->changed, before);
    // The entity has no Vel, so the returned handle converts to false and must be tested before
    // use.
    EXPECT_FALSE(w.get_mut<Vel>(e));
}

TEST(WorldQuery, FiltersAndOptionalTerms) {
    World w;
    Entity a = w.spawn(Pos{1, 0}, Vel{}, Tag{});
    Entity b = w.spawn(Pos{2, 0}, Tag{});
    Entity c = w.spawn(Pos{3, 0}, Vel{}, Other{});
    // This entity has no Pos and no Tag, so it must appear in none of the expected lists below.
    w.spawn(Vel{});

    struct Case {
        const char* name;
        std::vector<Entity> got;
        std::vector<Entity> want;
    };
    // The lists are collected before anything is checked and compared with their order, which is
    // the spawn order. A type that was never stored makes a required term match nothing, but makes
    // Without match everything the other terms allow.
    std::vector<Case> cases = {
        {"all with Pos", w.query<Entity, const Pos>().entities(), {a, b, c}},
        {"with Tag", w.query<Entity, const Pos>(With<Tag>{}).entities(), {a, b}},
        {"without Tag", w.query<Entity, const Pos>(Without<Tag>{}).entities(), {c}},
        {"pos and vel", w.query<Entity, const Pos, const Vel>().entities(), {a, c}},
        {"with and without", w.query<Entity, const Pos>(With<Vel>{}, Without<Other>{}).entities(), {a}},
        {"never stored required", w.query<Entity, const Score>().entities(), {}},
        {"never stored without", w.query<Entity, const Pos>(Without<Score>{}).entities(), {a, b, c}},
        {"only filter", w.query<Entity>(With<Tag>{}).entities(), {a, b}},
    };
    for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.name;

    std::vector<std::pair<float, bool>> seen;
    // An Opt term does not filter: b has no Vel and still shows up, with a null pointer in place
    // of the component.
    for (auto [p, v] : w.query<const Pos, Opt<const Vel>>()) seen.emplace_back(p.x, v != nullptr);
    EXPECT_EQ(seen, (std::vector<std::pair<float, bool>>{{1, true}, {2, false}, {3, true}}));

    // An optional mutable term must be tested before writing, since b yields an empty one. For c
    // the loop copies Pos.x, so its Vel.x becomes 3.
    for (auto [p, v] : w.query<const Pos, Opt<Mut<Vel>>>())
        if (v) v->x = p.x;
    EXPECT_EQ(w.get<Vel>(c)->x, 3);
}

TEST(WorldQuery, OrderIsInsertionOrderAndSurvivesRemovalAndCompaction) {
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 100; ++i) es.push_back(w.spawn(Score{i}));
    for (int i = 0; i < 100; i += 3) w.despawn(es[i]);
    w.flush_commands();                  // compaction point
    Entity late = w.spawn(Score{1000});  // may reuse a freed index, still goes last
    std::vector<int> values;
    for (auto [s] : w.query<const Score>()) values.push_back(s.value);
    std::vector<int> want;
    for (int i = 0; i < 100; ++i)
        if (i % 3 != 0) want.push_back(i);
    want.push_back(1000);
    EXPECT_EQ(values, want);
    EXPECT_EQ(w.get<Score>(late)->value, 1000);
    EXPECT_EQ(w.get<Score>(es[1])->value, 1);
}

TEST(WorldQuery, RemovingDuringIterationIsSafe) {
    World w;
    for (int i = 0; i < 10; ++i) w.spawn(Score{i});
    int visited = 0;
    for (auto [e, s] : w.query<Entity, const Score>()) {
        ++visited;
        // Despawning the entity being visited must neither skip its neighbour nor end the loop.
        // All ten are visited, and the five odd values remain.
        if (s.value % 2 == 0) w.despawn(e);
    }
    EXPECT_EQ(visited, 10);
    EXPECT_EQ(w.query<const Score>().count(), 5u);
}

TEST(WorldQuery, RemovingLaterEntitiesOrComponentsDuringIterationSkipsThem) {
    // Storages filled together share their layout; the query must notice removals made while iterating.
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 6; ++i) es.push_back(w.spawn(Score{i}, Pos{}));
    std::vector<int> seen;
    for (auto [e, s, p] : w.query<Entity, const Score, const Pos>()) {
        seen.push_back(s.value);
        // Visiting 1 despawns entity 3, and visiting 2 strips Pos from entity 4, so both stop
        // matching before the loop reaches them and 5 follows 2 directly.
        if (s.value == 1) w.despawn(es[3]);
        if (s.value == 2) w.remove<Pos>(es[4]);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 5}));
}

TEST(WorldQuery, LargeWorldMixedLayouts) {
    // Many entities, some lacking a component or spawned in another order: slots differ between storages.
    World w;
    std::vector<Entity> es;
    for (int i = 0; i < 5000; ++i) {
        Entity e =
            i % 2 ? w.spawn(Pos{static_cast<float>(i), 0}, Score{i}) : w.spawn(Score{i}, Pos{static_cast<float>(i), 0});
        if (i % 7 == 0) w.remove<Pos>(e);
        es.push_back(e);
    }
    for (int i = 0; i < 5000; i += 11) w.despawn(es[i]);
    w.flush_commands();
    long sum = 0;
    std::size_t n = 0;
    for (auto [s, p] : w.query<const Score, const Pos>()) {
        EXPECT_EQ(static_cast<float>(s.value), p.x);
        sum += s.value;
        ++n;
    }
    long want_sum = 0;
    std::size_t want_n = 0;
    for (int i = 0; i < 5000; ++i)
        if (i % 7 != 0 && i % 11 != 0) {
            want_sum += i;
            ++want_n;
        }
    EXPECT_EQ(n, want_n);
    EXPECT_EQ(sum, want_sum);
}

TEST(WorldQuery, StoragesKeepValuesAcrossGrowthOfLargeArrays) {
    // Past a megabyte the arrays are mapped and remapped; values and order must survive.
    World w;
    constexpr int n = 300'000;
    std::vector<Entity> es;
    es.reserve(n);
    for (int i = 0; i < n; ++i) es.push_back(i % 10 ? w.spawn(Score{i}) : w.spawn(Score{i}, Name{std::to_string(i)}));
    for (int i = 0; i < n; i += 2) w.remove<Score>(es[i]);
    w.flush_commands();                                         // compaction
    for (int i = 0; i < n; i += 4) w.insert(es[i], Score{-i});  // appended after the survivors
    int expected_odd = 1;
    std::size_t count = 0;
    bool order_ok = true;
    for (auto [e, s, name] : w.query<Entity, const Score, Opt<const Name>>()) {
        if (count < static_cast<std::size_t>(n / 2)) {
            order_ok = order_ok && s.value == expected_odd;
            expected_odd += 2;
        } else {
            order_ok = order_ok && s.value <= 0;
        }
        if (name) order_ok = order_ok && name->value == std::to_string(s.value < 0 ? -s.value : s.value);
        ++count;
    }
    EXPECT_TRUE(order_ok);
    EXPECT_EQ(count, static_cast<std::size_t>(n / 2 + n / 4));
    EXPECT_EQ(w.find_by_name("290000"), es[290000]);
}

TEST(WorldQuery, SingleNeedsExactlyOne) {
    World w;
    EXPECT_FALSE(w.query<Entity>(With<Tag>{}).single());
    Entity a = w.spawn(Tag{}, Score{4});
    auto one = w.query<Entity, const Score>(With<Tag>{}).single();
    ASSERT_TRUE(one);
    EXPECT_EQ(std::get<0>(*one), a);
    EXPECT_EQ(std::get<1>(*one).value, 4);
    w.spawn(Tag{}, Score{5});
    // single() gives nothing for two matches just as for none. The extra parentheses keep the
    // macro from splitting its argument at the comma between the template arguments.
    EXPECT_FALSE((w.query<Entity, const Score>(With<Tag>{}).single()));
}

TEST(WorldQuery, GetAndContainsForOneEntity) {
    World w;
    Entity a = w.spawn(Pos{1, 1}, Tag{});
    Entity b = w.spawn(Pos{2, 2});
    // get and contains apply the query's filter to the one entity as well: b has the Pos that was
    // asked for but no Tag, so it is refused.
    auto q = w.query<const Pos>(With<Tag>{});
    EXPECT_TRUE(q.contains(a));
    EXPECT_FALSE(q.contains(b));
    ASSERT_TRUE(q.get(a));
    EXPECT_EQ(std::get<0>(*q.get(a)).x, 1);
    w.despawn(a);
    EXPECT_FALSE(w.query<const Pos>().get(a));
}

TEST(WorldResources, InsertReplaceRemoveExist) {
    World w;
    EXPECT_FALSE(w.has_resource<Score>());
    EXPECT_EQ(w.get_resource<Score>(), nullptr);
    w.insert_resource(Score{1});
    Tick added = w.resource_ticks<Score>()->added;
    w.increment_change_tick();
    w.insert_resource(Score{2});
    EXPECT_EQ(w.resource<Score>().value, 2);
    // Replacing a resource follows the rule for components: the added tick stays and only the
    // changed tick moves.
    EXPECT_EQ(w.resource_ticks<Score>()->added, added);
    EXPECT_GT(w.resource_ticks<Score>()->changed, added);
    w.init_resource<Score>();  // present: untouched
    EXPECT_EQ(w.resource<Score>().value, 2);
    w.resource_mut<Score>()->value = 3;
    EXPECT_EQ(w.resource<Score>().value, 3);
    auto taken = w.take_resource<Score>();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->value, 3);
    EXPECT_FALSE(w.has_resource<Score>());
    EXPECT_FALSE(w.remove_resource<Score>());

    w.insert_resource(MoveOnly{std::make_unique<int>(9)});
    EXPECT_EQ(*w.resource<MoveOnly>().p, 9);
}

TEST(WorldResourcesDeath, MissingResourceIsACheckedFailure) {
    World w;
    // A death test runs the statement in a child process and matches the text against its error
    // output, so the failed check does not end the test program.
    EXPECT_DEATH((void)w.resource<Score>(), "missing resource");
}

TEST(WorldNames, NameLookup) {
    World w;
    Entity a = w.spawn(Name{"alpha"});
    w.spawn(Name{"beta"});
    EXPECT_EQ(w.name_of(a), "alpha");
    EXPECT_EQ(w.find_by_name("alpha"), a);
    EXPECT_FALSE(w.find_by_name("gamma"));
    // An entity without a name gives an empty string, while searching for an unknown name gives an
    // empty optional.
    EXPECT_EQ(w.name_of(w.spawn()), "");
}

TEST(WorldHierarchy, ParentsChildrenAndRecursiveDespawn) {
    World w;
    Entity root = w.spawn(Name{"root"});
    Entity a = w.spawn(Name{"a"});
    Entity b = w.spawn(Name{"b"});
    Entity a1 = w.spawn(Name{"a1"});
    Entity other = w.spawn(Name{"other"});
    ASSERT_TRUE(w.set_parent(a, root));
    ASSERT_TRUE(w.set_parent(b, root));
    ASSERT_TRUE(w.set_parent(a1, a));
    EXPECT_EQ(w.children_of(root), (std::vector<Entity>{a, b}));
    EXPECT_EQ(w.parent_of(a1), a);
    // Descendants come depth first, each parent before its children: a, then its child a1, then b.
    // The root itself is not listed.
    EXPECT_EQ(w.descendants_of(root), (std::vector<Entity>{a, a1, b}));

    // a1 is already below root through a, so this link would close a loop that recursive walks
    // such as descendants_of could not leave.
    EXPECT_FALSE(w.set_parent(root, a1));  // cycle refused
    EXPECT_FALSE(w.set_parent(a, a));

    ASSERT_TRUE(w.set_parent(b, other));  // reparent moves b
    EXPECT_EQ(w.children_of(root), (std::vector<Entity>{a}));
    EXPECT_EQ(w.children_of(other), (std::vector<Entity>{b}));

    EXPECT_TRUE(w.despawn(a));  // takes a1, leaves root with no children
    EXPECT_FALSE(w.is_alive(a1));
    EXPECT_TRUE(w.children_of(root).empty());
    // When the last child goes, the Children component is removed rather than left behind empty.
    EXPECT_FALSE(w.has<Children>(root));

    EXPECT_TRUE(w.despawn(other));
    EXPECT_FALSE(w.is_alive(b));
    EXPECT_TRUE(w.is_alive(root));
    EXPECT_TRUE(w.remove_parent(w.spawn()) == false);
}

TEST(WorldCommands, AppliedInOrderAtFlush) {
    World w;
    Commands cmd(w);
    Entity parent = w.spawn();
    // The id is reserved at once so that later commands can refer to it, but the Score waits in
    // the queue until the flush.
    auto child = cmd.spawn(Score{1});
    EXPECT_TRUE(w.is_alive(child.id()));
    EXPECT_FALSE(w.has<Score>(child.id()));  // not yet applied
    child.insert(Pos{1, 1}).set_parent(parent);
    cmd.entity(parent).with_children([](ChildSpawner& s) {
        s.spawn(Score{2});
        s.spawn(Score{3});
    });
    // Score serves as a component and as a resource in the same world; the two are kept apart, so
    // 42 does not disturb the values on the entities.
    cmd.insert_resource(Score{42});
    cmd.init_resource<Vel>();
    EXPECT_FALSE(w.has_resource<Score>());
    w.flush_commands();
    EXPECT_EQ(w.get<Score>(child.id())->value, 1);
    EXPECT_TRUE(w.has<Pos>(child.id()));
    // Queue order decides the order of the children: the child linked by set_parent comes first,
    // then the two from with_children, so index 2 holds the Score of 3.
    ASSERT_EQ(w.children_of(parent).size(), 3u);
    EXPECT_EQ(w.get<Score>(w.children_of(parent)[2])->value, 3);
    EXPECT_EQ(w.resource<Score>().value, 42);
    EXPECT_TRUE(w.has_resource<Vel>());

    cmd.despawn(parent);
    cmd.remove_resource<Score>();
    cmd.entity(child.id()).insert(Tag{});  // entity gone by then: skipped
    w.flush_commands();
    EXPECT_FALSE(w.is_alive(child.id()));
    // Despawning the parent takes its three children along, and nothing else was spawned in this
    // world.
    EXPECT_EQ(w.entity_count(), 0u);
    EXPECT_FALSE(w.has_resource<Score>());
}
