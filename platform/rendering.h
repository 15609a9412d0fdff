#pragma once
// Cameras, render textures, mesh renderers with materials, the sun, scene look and quality
// settings, and the drawing service that backends implement.
#include "platform/rendering/camera.h"
#include "platform/rendering/image.h"
#include "platform/rendering/light.h"
#include "platform/rendering/material.h"
#include "platform/rendering/mesh_renderer.h"
#include "platform/rendering/render_queue.h"
#include "platform/rendering/render_settings.h"
#include "platform/rendering/renderer.h"
#include "platform/rendering/texture.h"
