#pragma once

// platform::AttachFailure, platform::ReportAttachFailure.
#include "platform/runtime.h"
