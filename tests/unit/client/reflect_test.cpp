// Reflection of the client's resource records: full paths, field names in order, doc texts.

#include "reflect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources.hpp"

namespace {

using client::reflect::find_struct;
using client::reflect::StructInfo;

std::vector<std::string> names(const StructInfo& info) {
    std::vector<std::string> out;
    for (const auto& field : info.fields) out.emplace_back(field.name);
    return out;
}

TEST(Reflection, RecordsUnderTheirFullPathsWithTheirFields) {
    struct Case {
        const char* path;
        std::vector<std::string> fields;
    } cases[] = {
        {"client::resources::Message", {"text", "faction", "received_secs"}},
        {"client::resources::MessageBuffer", {"messages"}},
        {"client::resources::OwnId", {"id"}},
        {"client::resources::VisibleHudElements", {"teamlist", "messages", "refit"}},
        {"client::resources::SelectedTeam", {"faction"}},
        {"client::resources::SelectedShipType", {"ship_type"}},
        {"client::resources::Metadata", {"version", "universe_size"}},
        {"client::ecs::game::lock::LockCurveGizmos", {}},
    };
    ASSERT_EQ(client::reflect::registered_structs().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const StructInfo* info = find_struct(cases[i].path);
        ASSERT_NE(info, nullptr) << cases[i].path;
        EXPECT_EQ(client::reflect::registered_structs()[i], info);
        EXPECT_EQ(names(*info), cases[i].fields) << cases[i].path;
    }
    EXPECT_EQ(find_struct("client::ecs::game::lock::LockCurveGizmos")->doc,
              " Custom gizmo group so the lock curve renders on zoom and minimap cameras.");
    EXPECT_EQ(find_struct("Message"), nullptr);
    EXPECT_EQ(find_struct("client::resources::NotificationMessage"), nullptr);
    EXPECT_EQ(&client::reflect::info_of<client::resources::OwnId>(), find_struct("client::resources::OwnId"));
}

TEST(Reflection, DocTextsAsWritten) {
    const auto& message = client::reflect::info_of<client::resources::Message>();
    ASSERT_EQ(message.index_of("received_secs"), 2u);
    EXPECT_EQ(message.fields[2].doc, " Real time in seconds when the message was received.");
    EXPECT_EQ(message.index_of("received"), std::nullopt);
    EXPECT_EQ(client::reflect::info_of<client::resources::OwnId>().doc,
              " Represents the own network id as assigned by the server after login.");
    EXPECT_EQ(client::reflect::info_of<client::resources::VisibleHudElements>().index_of("refit"), 2u);
}

}  // namespace
