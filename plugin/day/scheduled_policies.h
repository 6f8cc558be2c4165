#pragma once

// The timer callbacks of the four policies. The host calls them at a period of its own; each
// acts at most once per interval and, when not due, costs one clock reading, one subtraction
// and one comparison.
void OnForceDayTimer();       // DayToForce, every 300 s
void OnForceWeekDayTimer();   // the local weekday, Monday 1 to Sunday 7, every 60 s
void OnResetDaysTimer();      // DayToSetWhenReset once the day reaches DayToReset, every 60 s
void OnForceMonthDayTimer();  // the local day of the month, every 300 s
