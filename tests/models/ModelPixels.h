#pragma once
// Pixel tests of the models on the GL back end (Mesa, read back): the picture of GLPicture.h with the
// generated model set as the game archive.

#include "CreatureFixtures.h"
#include "tests/models/GLPicture.h"

#include <gtest/gtest.h>

class ModelPixels : public ::testing::Test, protected GLPicture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenPicture());
        ASSERT_TRUE(archive.ok());
        setUpScene();
    }
    void TearDown() override { ClosePicture(); }

    ModelSetArchive archive;
};
