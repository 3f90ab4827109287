# The demo scenes under the driver: a tap target, a change of scene behind
# the curtain and back, screenshots along the way.
wait 500
expect scene demoA
expect named target-label text "Taps: 0"
screenshot demo_start

# The target turns green and counts taps.
tap 400 400
tap 400 400
expect named target-label text "Taps: 2"
expect named target green 0.8 0.01
screenshot demo_tapped

# "next": the curtain closes (250 ms), 100 ms later the scene changes.
tap 1000 400
wait 100
expect scene demoA
expect named curtain alpha 0.5 0.15
wait 400
expect scene demoB
wait 500
expect named curtain alpha 0
screenshot demo_sheet

# Back again: the taps were kept by the demo for the whole run.
tap-named back
wait 1000
expect scene demoA
expect named target-label text "Taps: 2"
quit
