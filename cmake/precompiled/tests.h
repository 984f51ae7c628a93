// Headers of the tests, compiled once (target brisqa_test_pch, reused by every test).
#pragma once

#include "core.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
