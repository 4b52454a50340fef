#pragma once

// The style records of the widget kinds: plain aggregates held by value in shared tables, never
// owned by a widget. Each widget kind gives its record its fields.

#include "ButtonStyle.h"
#include "ChoiceStyle.h"
#include "KnobStyle.h"
#include "SliderStyle.h"
#include "SwitchStyle.h"

struct ConnectorStyle
{
};

struct DisplayStyle
{
    virtual ~DisplayStyle() = default;
};
