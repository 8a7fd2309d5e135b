// The common object bound to a field of a wrapper: what the wrapper's moves, sorts and end do to it.
#include "objects/DYNPanel.h"
#include "tests/common/DataFixture.h"

namespace {

class TEventRecorder : public TDynPanel {
public:
    using TDynPanel::TDynPanel;
    std::vector<std::pair<int, qint64>> Events;
    void DataEvent(int event, qint64 info) override { Events.emplace_back(event, info); }
};

TEST_F(DataTest, BoundObjectFollowsItsWrapperAndForgetsItWhenItGoes)
{
    auto people = WrappedTable(QStringLiteral("PEOPLE"));
    DrawRect = TDrawRect{0, 0, 0, 0, 10, 10, 100, 40};
    auto object = std::make_unique<TEventRecorder>(nullptr, window.get());
    object->BindDataSource(people.get());
    object->BindField(people->DataSet->FindField(QStringLiteral("NAME")));
    ASSERT_TRUE(people->IsLinked(object.get()));

    people->MoveNext();
    people->MoveFirst();
    EXPECT_EQ(object->Events, (std::vector<std::pair<int, qint64>>{{3, 10}, {2, 10}}));

    // Sorting reopens the table: the object takes its field among the new field objects and
    // reads its value.
    people->SortByField(people->DataSet->FindField(QStringLiteral("CITY")));
    EXPECT_EQ(object->DataField, people->DataSet->FindField(QStringLiteral("NAME")));
    EXPECT_EQ(object->FieldValue.toString(), QStringLiteral("Adams"));

    // A wrapper that goes leaves no pointer to itself behind; the field name stays.
    people.reset();
    EXPECT_EQ(object->DataSource, nullptr);
    EXPECT_EQ(object->DataField, nullptr);
    EXPECT_EQ(object->FieldName, QStringLiteral("NAME"));
}

} // namespace
