#pragma once

namespace cardenor::image {

// How an image reads the nodes of M_Bus.xml: the images differ in which nodes they take and
// which attributes they use.
struct NodeReadRules {
    enum class EnableTest {
        IntegerIsOne,  // Node_Enable read as a number must be 1 (unreadable counts as 1)
        TextIsNotZero  // skipped only when Node_Enable is the text "0"
    };
    EnableTest enableTest = EnableTest::IntegerIsOne;
    bool nodeTypes = false;        // MBus_Type separates wired (1) from wireless nodes
    bool wiredNodes = true;        // wired nodes are compiled (the converter's wire port is present)
    bool radio = false;            // the model has a wireless M-Bus radio
    bool accessNumber = true;      // Access_Number read (else 0)
    bool manufacturerData = true;  // Manufacturer_Specific_Data, MSD_Length, MSD_Offset read (else 0)
    bool postOperation = true;     // Post_Operation read (else 0)
};

}  // namespace cardenor::image
