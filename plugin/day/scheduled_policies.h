#pragma once

// The timer callbacks of the four policies, whose ids and intervals are in horolane/policies.h.
// The host calls them at a period of its own; each acts at most once per interval and, when
// not due, costs one clock reading, one subtraction and one comparison.
void OnForceDayTimer();       // DayToForce
void OnForceWeekDayTimer();   // the local weekday, Monday 1 to Sunday 7
void OnResetDaysTimer();      // DayToSetWhenReset once the day reaches DayToReset
void OnForceMonthDayTimer();  // the local day of the month
