; A second source.
        .END
