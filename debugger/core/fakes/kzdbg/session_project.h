// kzdbg/session_project.h: the in-process stand-in of the project manager
// for the debug sessions of the test aids and tests (DebugSession): it
// names the session's setup file, its folder as the project folder and the
// chip, answers the chip's CPU-information items, and saves nothing.
#pragma once

// The stand-in's export of that name (null: it has none); the resolver to
// give as DebugSessionOptions::projectExports.
void* DebugSessionProjectExport(const char* name);
