// Tree operations that walk with explicit stacks, so that neither a long operator chain nor
// deep nesting needs a deep call stack: release, evaluation, writing back and cloning.
#pragma once

#include <zan/ZANCustomNode.h>

// Drops one reference to node. When that destroys the node, the references its destructor
// drops in turn (children, parameters) are queued and dropped by the same loop instead of
// recursing. Every node and node list releases its children through this.
void zanReleaseNode(CZANCustomNode* node);

// Evaluates the subtree of start children first, left before right. An operator that
// evaluates its own operands (customExecuteParams) gets them unevaluated. When a step raises,
// start's value is marked invalid and the error propagates.
void zanEvaluateTree(CZANCustomNode* start);

// The subtree written back as text, built in one buffer; event may translate tokens.
KoString zanWriteTree(CZANCustomNode* root, IZANTransTokenEvent* event, void* info);

// A copy of the subtree (no reference added to the result).
CZANCustomNode* zanCloneTree(CZANCustomNode* root);
