#pragma once

// The style records of the widget kinds: plain aggregates held by value in shared tables, never
// owned by a widget. Each widget kind gives its record its fields.

struct SliderStyle
{
};

struct KnobStyle
{
};

struct SwitchStyle
{
};

struct ConnectorStyle
{
};

struct ButtonStyle
{
};

struct DisplayStyle
{
    virtual ~DisplayStyle() = default;
};

struct ChoiceStyle
{
};
